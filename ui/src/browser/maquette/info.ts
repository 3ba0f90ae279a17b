// What the viewer says about one element: its category, attributes and
// property and quantity sets (its own and its type's), read from the open
// model on demand. A line the reader cannot give is left out, never the panel.

import { IFCPROJECT, IFCRELDEFINESBYPROPERTIES, IFCRELDEFINESBYTYPE, type IfcAPI } from 'web-ifc';
import { ensemblesDe, indexerRelations, references, texteMembre, unitesDuProjet, type IndexRelations, type Ligne } from '../../common/maquette-proprietes';
import { libelleCategorie } from '../../common/maquette-types';
import { decoderStep, formaterValeur } from '../../common/maquette-valeurs';
import { langue, t } from '../../common/i18n';
import { h } from '../dom';

export function valeur(v: unknown): string {
  return formaterValeur(v, langue(), t('maquette.oui'), t('maquette.non')).trim();
}

/** Name, description and category label of an entity; a failed read gives empty texts and a generic label. */
export function decrire(api: IfcAPI, modele: number, id: number): { nom: string; description: string; categorie: string; ligne: Record<string, unknown> } {
  try {
    const ligne = (api.GetLine(modele, id) ?? {}) as Record<string, unknown>;
    const classe = api.GetNameFromTypeCode(api.GetLineType(modele, id)) ?? '';
    return { nom: valeur(ligne.Name), description: valeur(ligne.Description), categorie: libelleCategorie(String(classe), t), ligne };
  } catch {
    return { nom: '', description: '', categorie: t('maquette.types.element'), ligne: {} };
  }
}

interface Section {
  titre: string;
  lignes: [string, string][];
}

/** Reads the sets of the elements of one open model; the relations are indexed at the first call. */
export type LireProprietes = (id: number) => Section[];

function lignesDeType(api: IfcAPI, modele: number, type: number): Ligne[] {
  const ids = api.GetLineIDsWithType(modele, type);
  const lignes: Ligne[] = [];
  for (let i = 0; i < ids.size(); i++) {
    const l = lire(api, modele, ids.get(i));
    if (l) lignes.push(l);
  }
  return lignes;
}

function lire(api: IfcAPI, modele: number, id: number): Ligne | null {
  try {
    return (api.GetLine(modele, id) as Ligne | undefined) ?? null;
  } catch {
    return null;
  }
}

export function lecteurProprietes(api: IfcAPI, modele: number): LireProprietes {
  let etat: { index: IndexRelations; unites: Map<string, string> } | null = null;
  const ligne = (id: number) => lire(api, modele, id);
  return (id) => {
    if (!etat) {
      const projet = lignesDeType(api, modele, IFCPROJECT)[0] ?? null;
      const assignation = projet ? ligne(references(projet.UnitsInContext)[0] ?? -1) : null;
      etat = {
        index: indexerRelations(lignesDeType(api, modele, IFCRELDEFINESBYPROPERTIES), lignesDeType(api, modele, IFCRELDEFINESBYTYPE)),
        unites: unitesDuProjet(assignation, ligne),
      };
    }
    const sections: Section[] = [];
    for (const e of ensemblesDe(id, etat.index, ligne, etat.unites)) {
      const lignes: [string, string][] = [];
      for (const p of e.proprietes) {
        const texte = texteMembre(p, valeur);
        if (texte) lignes.push([decoderStep(p.nom).trim(), texte]);
      }
      if (lignes.length) sections.push({ titre: decoderStep(e.nom).trim() || t(e.quantites ? 'maquette.quantites' : 'maquette.proprietes'), lignes });
    }
    return sections;
  };
}

/** Fills the information panel for `id`; `fermer` runs on its ✕. */
export async function remplirInfo(
  panneau: HTMLElement,
  api: IfcAPI,
  modele: number,
  id: number,
  nomEtage: string,
  proprietes: LireProprietes,
  fermer: () => void,
): Promise<void> {
  const d = decrire(api, modele, id);
  const attributs: [string, string][] = (
    [
      [t('maquette.nom'), d.nom],
      [t('maquette.type'), valeur(d.ligne.ObjectType)],
      [t('maquette.description'), d.description],
      [t('maquette.etage'), decoderStep(nomEtage).trim()],
      [t('maquette.repere'), valeur(d.ligne.Tag)],
    ] as [string, string][]
  ).filter(([, v]) => v !== '');
  const table = h('table', { class: 'maquette-attributs' }, ...attributs.map(([k, v]) => h('tr', null, h('th', null, k), h('td', null, v))));
  panneau.replaceChildren(
    h(
      'div',
      { class: 'maquette-info-tete' },
      h('strong', null, d.categorie),
      h('button', { type: 'button', class: 'maquette-x', 'aria-label': t('maquette.fermer'), title: t('maquette.fermer'), onclick: fermer }, '✕'),
    ),
    table,
  );
  panneau.hidden = false;
  panneau.dataset.element = String(id);
  let sections: Section[] = [];
  try {
    // Leave the frame that shows the attributes before the first reading indexes the model.
    await new Promise((r) => setTimeout(r, 0));
    if (panneau.dataset.element !== String(id)) return;
    sections = proprietes(id);
  } catch (e) {
    console.warn('maquette : propriétés illisibles', e);
  }
  // Another element may have been chosen while the sets were read.
  if (panneau.dataset.element !== String(id)) return;
  for (const s of sections) {
    panneau.append(
      h(
        'details',
        { class: 'maquette-pset', open: true },
        h('summary', null, s.titre),
        h('table', null, ...s.lignes.map(([k, v]) => h('tr', null, h('th', null, k), h('td', null, v)))),
      ),
    );
  }
}
