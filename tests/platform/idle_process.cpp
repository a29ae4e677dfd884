// Waits until killed. With "--set-comm NAME" as its first arguments it renames itself first, the
// way a process started under Wine shows the Windows program's name only as its process name.
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--set-comm") == 0) prctl(PR_SET_NAME, argv[2]);
  for (;;) pause();
}
