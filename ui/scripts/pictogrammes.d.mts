export declare const ALIAS: Record<number, number>;
export declare function pictogrammes(texte: string): Set<number>;
