// What the viewer says about one element: its category, attributes and
// property sets, read from the open model on demand.

import type { IfcAPI } from 'web-ifc';
import { libelleCategorie } from '../../common/maquette-types';
import { decoderStep, formaterValeur, valeurPropriete } from '../../common/maquette-valeurs';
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

async function proprietes(api: IfcAPI, modele: number, id: number): Promise<Section[]> {
  // The reader answers either the element's own sets or its type's, not both.
  const propres = (await api.properties.getPropertySets(modele, id, true, false)) as Record<string, unknown>[];
  const duType = (await api.properties.getPropertySets(modele, id, true, true)) as Record<string, unknown>[];
  const ensembles = [...(propres ?? []), ...(duType ?? [])];
  const sections: Section[] = [];
  for (const e of ensembles) {
    if (!e) continue;
    const membres = [...((e.HasProperties as unknown[]) ?? []), ...((e.Quantities as unknown[]) ?? [])];
    const lignes: [string, string][] = [];
    for (const p of membres) {
      if (!p || typeof p !== 'object') continue;
      const nom = valeur((p as Record<string, unknown>).Name);
      const texte = valeur(valeurPropriete(p as Record<string, unknown>));
      if (nom && texte) lignes.push([nom, texte]);
    }
    if (lignes.length) sections.push({ titre: valeur(e.Name) || t('maquette.proprietes'), lignes });
  }
  return sections;
}

/** Fills the information panel for `id`; `fermer` runs on its ✕. */
export async function remplirInfo(
  panneau: HTMLElement,
  api: IfcAPI,
  modele: number,
  id: number,
  nomEtage: string,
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
    sections = await proprietes(api, modele, id);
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
