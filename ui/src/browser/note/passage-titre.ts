// Between the title and the cards by keyboard: Enter in the title moves the
// caret to the first card's field (a note with no card gets a text card
// first, as "Texte" would add it); Shift+Tab from that field comes back to the
// title, over the display switch and the menu that sit between them.

/** The first card's field: its editor, or a group's title. */
function premierChamp(blocks: HTMLElement): HTMLElement | null {
  return blocks.querySelector<HTMLElement>('.rich[data-t], .group-title');
}

function toucheSimple(e: KeyboardEvent): boolean {
  return !e.ctrlKey && !e.altKey && !e.metaKey && !e.isComposing;
}

/** Listens on the title and the cards; answers the function that stops. */
export function relierTitreEtCartes(titre: HTMLInputElement, blocks: HTMLElement, ajouterTexte: () => void): () => void {
  const entree = (e: KeyboardEvent): void => {
    if (e.key !== 'Enter' || e.shiftKey || !toucheSimple(e)) return;
    e.preventDefault();
    const champ = premierChamp(blocks);
    if (champ) {
      champ.focus();
      champ.scrollIntoView({ block: 'nearest' });
    } else if (!blocks.querySelector('[data-id]')) {
      ajouterTexte();
    }
  };
  const retour = (e: KeyboardEvent): void => {
    if (e.key !== 'Tab' || !e.shiftKey || !toucheSimple(e)) return;
    const champ = premierChamp(blocks);
    if (!champ || !(e.target instanceof Node) || !champ.contains(e.target)) return;
    e.preventDefault();
    titre.focus();
  };
  titre.addEventListener('keydown', entree);
  blocks.addEventListener('keydown', retour);
  return () => {
    titre.removeEventListener('keydown', entree);
    blocks.removeEventListener('keydown', retour);
  };
}
