# shellcheck shell=bash
# Sourced by bench/fuzz.sh and bench/fuzz_regression.sh, from the repository
# root: what both need to know of the fuzz harnesses.

# The harnesses named on the command line, or every tests/fuzz/NAME.cpp; in
# the array `harnais`.
harnais_demandes() {
  harnais=("$@")
  if ((${#harnais[@]} == 0)); then
    for f in tests/fuzz/*.cpp; do harnais+=("$(basename "$f" .cpp)"); done
  fi
}

# The fuzz preset, configured on first use, built with FUZZ_JOBS (default 2).
construire_fuzz() {
  if [ ! -f build/fuzz/build.ninja ]; then
    cmake --preset fuzz >/dev/null
  fi
  cmake --build --preset fuzz -j"${FUZZ_JOBS:-2}" >/dev/null
}

# The committed inputs of harness $1, in the array `entrees_commises`: its
# hand-written seeds, then the inputs kept from long runs when it has any.
entrees_commises_de() {
  entrees_commises=("tests/fuzz/corpus/$1")
  if [ -d "tests/fuzz/regression/$1" ]; then
    entrees_commises+=("tests/fuzz/regression/$1")
  fi
}
