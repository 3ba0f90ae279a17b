// Elements inside the merged meshes: which one a click hits, its highlight,
// and hiding or showing it by emptying its triangles in place.

import { BufferAttribute, BufferGeometry, DoubleSide, Mesh, MeshLambertMaterial, Raycaster, Vector2 } from 'three';
import { elementDuTriangle, trianglesDe } from '../../common/maquette-scene';
import type { MailleMaquette, MoteurMaquette } from './moteur';

export class Elements {
  private readonly originaux = new Map<MailleMaquette, Uint32Array>();
  private surbrillance: Mesh | null = null;
  private readonly materiau = new MeshLambertMaterial({
    color: 0x2f6fd6,
    emissive: 0x0b2a55,
    side: DoubleSide,
    polygonOffset: true,
    polygonOffsetFactor: -2,
    polygonOffsetUnits: -2,
  });
  private readonly rayon = new Raycaster();
  elementSurligne: number | null = null;

  constructor(private readonly moteur: MoteurMaquette) {}

  /** Element under the pointer (client coordinates), among the visible meshes. */
  viser(x: number, y: number): number | null {
    const cadre = this.moteur.surface.getBoundingClientRect();
    if (cadre.width <= 0 || cadre.height <= 0) return null;
    const ndc = new Vector2(((x - cadre.left) / cadre.width) * 2 - 1, -((y - cadre.top) / cadre.height) * 2 + 1);
    this.rayon.setFromCamera(ndc, this.moteur.camera);
    const visibles = this.moteur.mailles.filter((m) => m.mesh.visible);
    const touches = this.rayon.intersectObjects(
      visibles.map((m) => m.mesh),
      false,
    );
    for (const t of touches) {
      if (t.faceIndex === undefined || t.faceIndex === null) continue;
      const maille = visibles.find((m) => m.mesh === t.object);
      if (!maille) continue;
      return elementDuTriangle(maille.plages, t.faceIndex);
    }
    return null;
  }

  /** Highlights `element` (none removes the highlight), from the full index lists so a hidden element shows too. */
  surligner(element: number | null): void {
    if (this.surbrillance) {
      this.moteur.scene.remove(this.surbrillance);
      this.surbrillance.geometry.dispose();
      this.surbrillance = null;
    }
    this.elementSurligne = element;
    if (element !== null) {
      const coins: number[] = [];
      for (const m of this.moteur.mailles) {
        const index = this.originaux.get(m) ?? (m.mesh.geometry.index!.array as Uint32Array);
        const positions = m.mesh.geometry.getAttribute('position').array as Float32Array;
        for (const [debut, fin] of trianglesDe(m.plages, element, index.length / 3)) {
          for (let k = debut * 3; k < fin * 3; k++) {
            const v = index[k] * 3;
            coins.push(positions[v], positions[v + 1], positions[v + 2]);
          }
        }
      }
      if (coins.length) {
        const geometrie = new BufferGeometry();
        geometrie.setAttribute('position', new BufferAttribute(new Float32Array(coins), 3));
        geometrie.computeVertexNormals();
        this.surbrillance = new Mesh(geometrie, this.materiau);
        this.surbrillance.renderOrder = 1;
        this.moteur.scene.add(this.surbrillance);
      }
    }
    this.moteur.rendre();
  }

  /** Shows or hides elements by emptying or restoring their triangles in place. */
  afficher(elements: Iterable<number>, visible: boolean): void {
    const voulus = new Set(elements);
    for (const m of this.moteur.mailles) {
      if (!m.plages.some((p) => voulus.has(p.element))) continue;
      const attribut = m.mesh.geometry.index!;
      const index = attribut.array as Uint32Array;
      let original = this.originaux.get(m);
      if (!original) this.originaux.set(m, (original = index.slice()));
      const plages = m.plages;
      for (let i = 0; i < plages.length; i++) {
        if (!voulus.has(plages[i].element)) continue;
        const debut = plages[i].premier * 3;
        const fin = i + 1 < plages.length ? plages[i + 1].premier * 3 : index.length;
        if (visible) index.set(original.subarray(debut, fin), debut);
        else index.fill(0, debut, fin);
      }
      attribut.needsUpdate = true;
    }
    if (!visible && this.elementSurligne !== null && voulus.has(this.elementSurligne)) this.surligner(null);
    this.moteur.rendre();
  }

  liberer(): void {
    if (this.surbrillance) {
      this.moteur.scene.remove(this.surbrillance);
      this.surbrillance.geometry.dispose();
      this.surbrillance = null;
    }
    this.materiau.dispose();
    this.originaux.clear();
  }
}
