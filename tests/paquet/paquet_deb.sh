#!/usr/bin/env bash
# The Debian package: built with cpack from the build folder, its contents
# checked; as root, installed on this machine, the file types and the
# desktop entry checked as a file manager sees them, then removed again.
# Prints the package's size and contents.
set -euo pipefail
construction="$1"
travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT

(cd "$construction" && cpack -G DEB -B "$travail" >"$travail/cpack.log" 2>&1) || {
  cat "$travail/cpack.log"
  exit 1
}
deb="$(ls "$travail"/*.deb)"
echo "paquet : $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
dpkg-deb -c "$deb" | awk '{print "  " $3 "\t" $6}'
dpkg-deb -I "$deb" | grep -E "^ (Package|Version|Depends|Installed-Size):"

contenu="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for attendu in ./usr/bin/fieldleaf \
  ./usr/share/applications/fr.fieldleaf.pc.desktop ./usr/share/mime/packages/fieldleaf.xml \
  ./usr/lib/systemd/user/fieldleaf-hub.service \
  ./usr/share/icons/hicolor/scalable/apps/fieldleaf.svg \
  ./usr/share/icons/hicolor/192x192/apps/fieldleaf.png; do
  grep -qx -- "$attendu" <<<"$contenu" || { echo "absent du paquet : $attendu"; exit 1; }
done
# One program for every start-up: the hub is `fieldleaf --headless`.
! grep -q -- "/fieldleaf-hub$" <<<"$contenu" || { echo "fieldleaf-hub est encore dans le paquet"; exit 1; }
# Read whole before grep -q, which stops reading early (SIGPIPE under pipefail).
service="$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/user/fieldleaf-hub.service)"
grep -qx "ExecStart=/usr/bin/fieldleaf --headless" <<<"$service" || { echo "le service ne lance pas fieldleaf --headless"; exit 1; }
informations="$(dpkg-deb -I "$deb")"
grep -q "Depends:.*libqt6webenginecore6" <<<"$informations" || { echo "dépendances manquantes"; exit 1; }
desktop-file-validate "$(dirname "$0")/../../packaging/linux/fr.fieldleaf.pc.desktop"

if [ "$(id -u)" -ne 0 ]; then
  echo "installation non essayée : il faut être root"
  exit 0
fi
if dpkg-query -W -f='${Status}' fieldleaf 2>/dev/null | grep -q "install ok installed"; then
  echo "un paquet fieldleaf est déjà installé ici : installation non essayée"
  exit 0
fi
trap 'dpkg -r fieldleaf >/dev/null 2>&1 || true; rm -rf "$travail"' EXIT
dpkg -i "$deb" >"$travail/dpkg.log" 2>&1 || { cat "$travail/dpkg.log"; exit 1; }

/usr/bin/fieldleaf --version | grep -q "^fieldleaf " || { echo "le programme installé ne démarre pas"; exit 1; }
grep -q "application/x-brivane:\*\.brivane" /usr/share/mime/globs2 || { echo "type .brivane inconnu"; exit 1; }
grep -q "application/x-fieldleaf-sauvegarde:\*\.fieldleaf" /usr/share/mime/globs2 || { echo "type .fieldleaf inconnu"; exit 1; }
defaut="$(XDG_DATA_DIRS=/usr/share HOME="$travail" xdg-mime query default application/x-brivane)"
[ "$defaut" = "fr.fieldleaf.pc.desktop" ] || { echo "ouvert par « $defaut » au lieu de fr.fieldleaf.pc.desktop"; exit 1; }
echo "installé : .brivane et .fieldleaf ouverts par $defaut"

dpkg -r fieldleaf >/dev/null
[ ! -e /usr/bin/fieldleaf ] || { echo "le programme reste après la désinstallation"; exit 1; }
! grep -q "application/x-brivane" /usr/share/mime/globs2 || { echo "le type reste après la désinstallation"; exit 1; }
echo "désinstallé"
