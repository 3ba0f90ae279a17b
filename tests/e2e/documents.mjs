// Documents for the end-to-end tests, written by hand so that no PDF library
// sits on the test's side:
//
//   writeFileSync(chemin, pdfSimple());

/** A one-page A4 PDF with a black rectangle over its top-left quarter. */
export function pdfSimple() {
  const contenu = '0 0 0 rg 0 421 298 421 re f';
  const objets = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << >> >>',
    `<< /Length ${contenu.length} >>\nstream\n${contenu}\nendstream`,
  ];
  let texte = '%PDF-1.4\n';
  const positions = [];
  objets.forEach((o, i) => {
    positions.push(texte.length);
    texte += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = texte.length;
  texte += `xref\n0 ${objets.length + 1}\n0000000000 65535 f \n`;
  for (const p of positions) texte += `${String(p).padStart(10, '0')} 00000 n \n`;
  texte += `trailer\n<< /Size ${objets.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(texte, 'latin1');
}
