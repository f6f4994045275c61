// The entry of ktotam: the game on the SDL backend.
#include "game/state.h"
#include "sys/services.h"

int main(int argc, char** argv) {
    sys_start(argc, argv);
    ktotam_main();
    sys_exit(0);
}
