// The wires in the scene: a tube per segment, point handles while the panel is
// open, a see-through line over the model, the cursor preview and the rubber
// band. Geometries are shared and scaled; materials are kept per colour.

import {
  BufferGeometry,
  CylinderGeometry,
  Float32BufferAttribute,
  Group,
  Line,
  LineBasicMaterial,
  Mesh,
  MeshBasicMaterial,
  Quaternion,
  Raycaster,
  SphereGeometry,
  Vector2,
  Vector3,
  type Object3D,
} from 'three';
import type { Fil, Point3 } from '../../../common/fils-longueurs';
import type { Prise } from '../../../common/fils-geometrie';
import type { MoteurMaquette } from '../moteur';

const SEGMENT_MIN = 0.000001;
const AU_DESSUS = 1000;
const COULEUR_PRISE: Record<Prise, number> = { angle: 0xff9800, arete: 0xffd600, libre: 0xffffff };

export function rayonTube(rayonModele: number): number {
  return Math.min(0.1, Math.max(0.015, rayonModele * 0.005));
}

/** Where a handle sits in the list: wire and point. */
export interface Poignee {
  fil: number;
  point: number;
}

export class DessinFils {
  private readonly groupe = new Group();
  private readonly tube: CylinderGeometry;
  private readonly boule: SphereGeometry;
  private readonly pleins = new Map<string, MeshBasicMaterial>();
  private readonly traits = new Map<string, LineBasicMaterial>();
  private readonly poignees: Mesh[] = [];
  private readonly apercu: Mesh;
  private readonly elastique: Line;
  private readonly rayon = new Raycaster();
  readonly r: number;

  constructor(private readonly moteur: MoteurMaquette) {
    this.r = rayonTube(moteur.rayon);
    // Unit height along Y, open ends; each segment scales and turns it.
    this.tube = new CylinderGeometry(this.r, this.r, 1, 8, 1, true);
    this.boule = new SphereGeometry(2 * this.r, 16, 12);
    this.apercu = new Mesh(this.boule, new MeshBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0.9, depthTest: false }));
    this.apercu.renderOrder = AU_DESSUS + 1;
    this.apercu.visible = false;
    const g = new BufferGeometry();
    g.setAttribute('position', new Float32BufferAttribute(new Float32Array(6), 3));
    this.elastique = new Line(g, new LineBasicMaterial({ color: 0x111111, transparent: true, opacity: 0.7, depthTest: false }));
    this.elastique.renderOrder = AU_DESSUS + 1;
    this.elastique.visible = false;
    this.elastique.frustumCulled = false;
    moteur.scene.add(this.groupe, this.apercu, this.elastique);
  }

  private plein(couleur: string): MeshBasicMaterial {
    let m = this.pleins.get(couleur);
    if (!m) this.pleins.set(couleur, (m = new MeshBasicMaterial({ color: couleur })));
    return m;
  }

  private trait(couleur: string): LineBasicMaterial {
    let m = this.traits.get(couleur);
    if (!m) this.traits.set(couleur, (m = new LineBasicMaterial({ color: couleur, transparent: true, opacity: 0.35, depthTest: false })));
    return m;
  }

  private vider(): void {
    for (const o of [...this.groupe.children]) {
      this.groupe.remove(o);
      // Lines own their geometry; tubes and handles share theirs.
      if (o instanceof Line) o.geometry.dispose();
    }
    this.poignees.length = 0;
  }

  /** Draws every wire not in `caches`; handles only with `poignees`. */
  dessiner(fils: readonly Fil[], caches: ReadonlySet<string>, poignees: boolean, trace: string | null): void {
    this.vider();
    const haut = new Vector3(0, 1, 0);
    fils.forEach((fil, i) => {
      if (caches.has(fil.id)) return;
      const plein = this.plein(fil.couleur);
      for (let k = 1; k < fil.points.length; k++) {
        const a = new Vector3(...fil.points[k - 1]);
        const b = new Vector3(...fil.points[k]);
        const longueur = a.distanceTo(b);
        if (longueur < SEGMENT_MIN) continue;
        const m = new Mesh(this.tube, plein);
        m.position.copy(a).add(b).multiplyScalar(0.5);
        m.quaternion.copy(new Quaternion().setFromUnitVectors(haut, b.clone().sub(a).normalize()));
        m.scale.set(1, longueur, 1);
        this.groupe.add(m);
      }
      if (poignees) {
        const echelle = fil.id === trace ? 1.2 : 0.8;
        fil.points.forEach((p, k) => {
          const m = new Mesh(this.boule, plein);
          m.position.set(...p);
          m.scale.setScalar(echelle);
          m.userData = { fil: i, point: k } satisfies Poignee;
          this.poignees.push(m);
          this.groupe.add(m);
        });
      }
      if (fil.points.length >= 2) {
        const g = new BufferGeometry();
        g.setAttribute('position', new Float32BufferAttribute(fil.points.flat(), 3));
        const l = new Line(g, this.trait(fil.couleur));
        l.renderOrder = AU_DESSUS;
        l.frustumCulled = false;
        this.groupe.add(l);
      }
    });
    this.moteur.rendre();
  }

  /** The cursor preview at `p` coloured by its catch, and the rubber band from `depuis`; null hides both. */
  montrerApercu(p: Point3 | null, prise: Prise, depuis: Point3 | null): void {
    this.apercu.visible = p !== null;
    this.elastique.visible = p !== null && depuis !== null;
    if (p) {
      this.apercu.position.set(...p);
      (this.apercu.material as MeshBasicMaterial).color.setHex(COULEUR_PRISE[prise]);
      if (depuis) {
        const attr = this.elastique.geometry.getAttribute('position') as Float32BufferAttribute;
        attr.set([...depuis, ...p]);
        attr.needsUpdate = true;
        this.elastique.geometry.computeBoundingSphere();
      }
    }
    this.moteur.rendre();
  }

  /** The handle under the pointer (client coordinates), if any. */
  poigneeSous(x: number, y: number): Poignee | null {
    if (!this.poignees.length) return null;
    const cadre = this.moteur.surface.getBoundingClientRect();
    if (cadre.width <= 0 || cadre.height <= 0) return null;
    this.rayon.setFromCamera(new Vector2(((x - cadre.left) / cadre.width) * 2 - 1, -((y - cadre.top) / cadre.height) * 2 + 1), this.moteur.camera);
    const touche = this.rayon.intersectObjects(this.poignees as Object3D[], false)[0];
    return touche ? (touche.object.userData as Poignee) : null;
  }

  liberer(): void {
    this.vider();
    this.moteur.scene.remove(this.groupe, this.apercu, this.elastique);
    this.tube.dispose();
    this.boule.dispose();
    for (const m of this.pleins.values()) m.dispose();
    for (const m of this.traits.values()) m.dispose();
    this.pleins.clear();
    this.traits.clear();
    (this.apercu.material as MeshBasicMaterial).dispose();
    this.elastique.geometry.dispose();
    (this.elastique.material as LineBasicMaterial).dispose();
  }
}
