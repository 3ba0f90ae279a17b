#pragma once

// The window's size, position and maximised state, remembered per data
// folder (two installations side by side keep their own).

#include <QString>

class QWidget;

namespace fieldleaf {

// Puts the window back as it was left; keeps its default size when nothing
// was saved or the saved state is unreadable. Qt moves it back on screen when
// the screen it was on is gone.
void restaurerEtatFenetre(QWidget& fenetre, const QString& donnees);
void enregistrerEtatFenetre(const QWidget& fenetre, const QString& donnees);

}  // namespace fieldleaf
