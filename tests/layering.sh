#!/usr/bin/env bash
# The architecture as include rules: the program's folders see the machine only through
# platform/'s small interfaces (no SDL, terminal, POSIX or libpng headers), prompt/ and
# kinematics/ need nothing of the machine at all (kinematics/ nothing outside itself),
# platform/ knows nothing of the program, SDL appears only in the window presenter's
# sources, and the page's launcher (web/) is reached by nothing of the program or the machine.
source "$(dirname "$0")/e2e/lib.sh"
cd "$(dirname "$0")/.." || exit 1

program=(driver display mouse prompt kinematics)
system_headers='#include <(SDL|termios|term\.h|curses|ncurses|png|X11|unistd|poll|signal|sys/|fcntl|pthread)'

hits=$(grep -rnE "$system_headers" "${program[@]}" --include='*.h' --include='*.cpp')
[[ -z "$hits" ]] || fail "program code includes platform headers:"$'\n'"$hits"

hits=$(grep -rnE '#include "platform/' prompt kinematics --include='*.h' --include='*.cpp')
[[ -z "$hits" ]] || fail "prompt/ or kinematics/ reach into the machine:"$'\n'"$hits"

# The kinematics are the program's core: their own headers and the standard library only,
# not even the program state (sweep_state.h holds what they take from it).
hits=$(grep -rnE '#include "' kinematics --include='*.h' --include='*.cpp' |
  grep -vE ':#include "kinematics/')
[[ -z "$hits" ]] || fail "kinematics/ includes what lies outside it:"$'\n'"$hits"

hits=$(grep -rnE '#include "(driver|display|mouse|prompt|kinematics|tools|web)/' platform \
  --include='*.h' --include='*.cpp')
[[ -z "$hits" ]] || fail "platform/ depends on the program:"$'\n'"$hits"

hits=$(grep -rnE '#include "web/' "${program[@]}" tools --include='*.h' --include='*.cpp')
[[ -z "$hits" ]] || fail "the program or the tools reach into the web launcher:"$'\n'"$hits"

hits=$(grep -rlE '#include <SDL|SDL_' --include='*.h' --include='*.cpp' . |
  grep -vE '^\./(platform/present/sdl/[^/]+\.cpp|build[^/]*/|tests/platform/present/|tests/e2e/window/|bench/)')
[[ -z "$hits" ]] || fail "SDL outside the window presenter's sources:"$'\n'"$hits"

finish
