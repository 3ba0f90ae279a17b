// Test page: shows that the module ran and that the bridge answers.
const app = document.getElementById('app');
app.textContent = 'Page de test — module chargé';
const hote = await window.hotePret;
hote.reponse.connect((numero, ok, resultat) => {
  if (numero === 1) app.dataset.version = ok ? JSON.parse(resultat) : 'erreur';
});
hote.appeler(1, 'version', '{}');
