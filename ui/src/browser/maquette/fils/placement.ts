// The point a pointer position gives on the model: the ray's first hit on a
// visible mesh, caught on a corner or an edge of the face that was hit unless
// Alt is held.

import { Raycaster, Vector2, Vector3 } from 'three';
import { accrocher, contourFace, plageDuTriangle, type PointPlace } from '../../../common/fils-geometrie';
import type { Point3 } from '../../../common/fils-longueurs';
import type { MoteurMaquette } from '../moteur';

export class Placement {
  private readonly rayon = new Raycaster();

  constructor(private readonly moteur: MoteurMaquette) {}

  /** Screen position (client coordinates) of a scene point; null behind the camera. */
  projeter(p: Point3): [number, number] | null {
    const camera = this.moteur.camera;
    const v = new Vector3(...p);
    if (v.clone().applyMatrix4(camera.matrixWorldInverse).z >= 0) return null;
    v.project(camera);
    const cadre = this.moteur.surface.getBoundingClientRect();
    return [cadre.left + ((v.x + 1) / 2) * cadre.width, cadre.top + ((1 - v.y) / 2) * cadre.height];
  }

  placer(x: number, y: number, sansAccroche: boolean): PointPlace | null {
    const { surface, camera, mailles } = this.moteur;
    const cadre = surface.getBoundingClientRect();
    if (cadre.width <= 0 || cadre.height <= 0) return null;
    this.rayon.setFromCamera(new Vector2(((x - cadre.left) / cadre.width) * 2 - 1, -((y - cadre.top) / cadre.height) * 2 + 1), camera);
    const visibles = mailles.filter((m) => m.mesh.visible);
    const touche = this.rayon.intersectObjects(
      visibles.map((m) => m.mesh),
      false,
    )[0];
    if (!touche || touche.faceIndex === undefined || touche.faceIndex === null) return null;
    const point: Point3 = [touche.point.x, touche.point.y, touche.point.z];
    if (sansAccroche) return { point, prise: 'libre' };
    const maille = visibles.find((m) => m.mesh === touche.object);
    const geometrie = maille?.mesh.geometry;
    if (!maille || !geometrie) return { point, prise: 'libre' };
    const index = geometrie.index ? (geometrie.index.array as ArrayLike<number>) : null;
    const positions = geometrie.getAttribute('position').array as ArrayLike<number>;
    const total = Math.floor((index ? index.length : positions.length / 3) / 3);
    const plage = plageDuTriangle(maille.plages, touche.faceIndex, total) ?? [0, total];
    const aretes = contourFace({ positions, index }, touche.faceIndex, plage[0], plage[1]);
    return accrocher([x, y], point, aretes, (p) => this.projeter(p));
  }
}
