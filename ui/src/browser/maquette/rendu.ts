// The renderer side of the viewer: meshes from the buckets, lights, camera,
// orbit control, frames drawn on demand, framing, and the release of it all.

import {
  AmbientLight,
  Box3,
  BufferAttribute,
  BufferGeometry,
  Color,
  DirectionalLight,
  DoubleSide,
  Mesh,
  MeshLambertMaterial,
  PerspectiveCamera,
  Scene,
  Sphere,
  WebGLRenderer,
} from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { cadrer } from '../../common/maquette-scene';
import type { Seau } from './lecture-ifc';
import type { MailleMaquette, MoteurMaquette } from './moteur';

export const CHAMP = 45;

export function creerMailles(seaux: Seau[]): MailleMaquette[] {
  return seaux.map((s) => {
    const geometrie = new BufferGeometry();
    geometrie.setAttribute('position', new BufferAttribute(s.positions, 3));
    geometrie.setAttribute('normal', new BufferAttribute(s.normales, 3));
    geometrie.setIndex(new BufferAttribute(s.indices, 1));
    geometrie.computeBoundingBox();
    geometrie.computeBoundingSphere();
    const opaque = s.couleur.w >= 0.99;
    const materiau = new MeshLambertMaterial({
      color: new Color(s.couleur.x, s.couleur.y, s.couleur.z),
      transparent: !opaque,
      opacity: opaque ? 1 : s.couleur.w,
      side: DoubleSide,
      depthWrite: opaque,
    });
    const mesh = new Mesh(geometrie, materiau);
    mesh.matrixAutoUpdate = false;
    return { mesh, etage: s.etage, plages: s.plages };
  });
}

export interface Moteur extends MoteurMaquette {
  /** Frames the visible meshes (the ⟲ button). */
  cadrer(): void;
  /** Takes the view as it is now, at the stage's present size, as the one to keep when the stage loses height. */
  retenirCadre(): void;
  liberer(): void;
}

/** Scene, camera, control and renderer inside `scene` (the stage); frames on demand. */
export function creerMoteur(stage: HTMLElement, mailles: MailleMaquette[]): Moteur {
  const scene = new Scene();
  scene.background = new Color(0xeef1f5);
  scene.add(new AmbientLight(0xffffff, 1.1));
  const soleil = new DirectionalLight(0xffffff, 2.2);
  soleil.position.set(1, 2, 1.5);
  scene.add(soleil);
  const contre = new DirectionalLight(0xffffff, 0.6);
  contre.position.set(-1, -0.5, -1);
  scene.add(contre);
  for (const m of mailles) scene.add(m.mesh);

  const renderer = new WebGLRenderer({ antialias: true, preserveDrawingBuffer: false });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
  const surface = renderer.domElement;
  surface.className = 'maquette-surface';
  stage.prepend(surface);

  const camera = new PerspectiveCamera(CHAMP, 1, 0.05, 10000);
  const controles = new OrbitControls(camera, surface);
  controles.enableDamping = true;
  controles.dampingFactor = 0.05;

  const tout = new Box3();
  for (const m of mailles) if (m.mesh.geometry.boundingBox) tout.union(m.mesh.geometry.boundingBox);
  const rayon = tout.isEmpty() ? 10 : tout.getBoundingSphere(new Sphere()).radius;

  let image = 0;
  const dessiner = () => {
    image = 0;
    // While inertia still moves the camera, update() reports a change: go on.
    const bouge = controles.update();
    renderer.render(scene, camera);
    if (bouge) rendre();
  };
  const rendre = () => {
    if (!image) image = requestAnimationFrame(dessiner);
  };
  controles.addEventListener('change', rendre);

  // The size the view was framed for. A stage that only loses height (the
  // wire panel opening under it) shows the top of that same view at the same
  // scale, so whatever the user was aiming at stays under the pointer; any
  // other size frames the view for itself.
  let cadre = { l: 0, h: 0 };
  const redimensionner = () => {
    const l = Math.max(1, stage.clientWidth);
    const h = Math.max(1, stage.clientHeight);
    renderer.setSize(l, h, false);
    if (l === cadre.l && h < cadre.h) {
      camera.aspect = cadre.l / cadre.h;
      camera.setViewOffset(cadre.l, cadre.h, 0, 0, l, h);
    } else {
      cadre = { l, h };
      camera.clearViewOffset();
      camera.aspect = l / h;
    }
    camera.updateProjectionMatrix();
    rendre();
  };
  const retenirCadre = () => {
    cadre = { l: 0, h: 0 };
    redimensionner();
  };
  const observateur = new ResizeObserver(redimensionner);
  observateur.observe(stage);
  redimensionner();

  const moteur: Moteur = {
    scene,
    camera,
    renderer,
    surface,
    controles,
    mailles,
    rayon,
    rendre,
    retenirCadre,
    cadrer() {
      retenirCadre();
      const boite = new Box3();
      for (const m of mailles) if (m.mesh.visible && m.mesh.geometry.boundingBox) boite.union(m.mesh.geometry.boundingBox);
      if (boite.isEmpty()) return;
      const sphere = boite.getBoundingSphere(new Sphere());
      const c = cadrer([sphere.center.x, sphere.center.y, sphere.center.z], sphere.radius, camera.fov, camera.aspect);
      camera.position.set(...c.position);
      camera.near = c.proche;
      camera.far = c.loin;
      camera.updateProjectionMatrix();
      controles.target.set(...c.cible);
      controles.update();
      rendre();
    },
    liberer() {
      observateur.disconnect();
      if (image) cancelAnimationFrame(image);
      image = 0;
      controles.removeEventListener('change', rendre);
      controles.dispose();
      for (const m of mailles) {
        m.mesh.geometry.dispose();
        (m.mesh.material as MeshLambertMaterial).dispose();
        scene.remove(m.mesh);
      }
      renderer.dispose();
      renderer.forceContextLoss();
      surface.remove();
    },
  };
  return moteur;
}
