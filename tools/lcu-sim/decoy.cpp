/*
 * Runs the simulator's own binary again as a child whose command line reads like the League
 * client's, and later kills and reaps it. start() ends the previous child first, so one Decoy owns
 * at most one process, and pid_ is -1 while there is none. run_decoy() is the loop in which the
 * re-executed process sleeps.
 */
#include "decoy.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "options.hpp"

namespace brisvane::lcusim {

bool Decoy::start(int port, const std::string& token) {
  stop();
  const std::string p = std::to_string(port);
  // The real client's command line carries look-alike flags before the wanted ones; discovery
  // has to tell them apart.
  std::vector<std::string> args = {
      "LeagueClientUx.exe",
      "--riotclient-auth-token=Zq7gXa8hP7rDg2f8Cw0LrN",
      "--riotclient-app-port=" + std::to_string(port == 65535 ? 65534 : port + 1),
      "--no-rads",
      "--disable-self-update",
      "--region=EUW",
      "--locale=en_GB",
      "--remoting-auth-token=" + token,
      "--respawn-command=LeagueClient.exe",
      "--respawn-display-name=League of Legends",
      "--app-port=" + p,
      "--install-directory=C:\\Riot Games\\League of Legends",
      "--app-name=LeagueClient",
      "--ux-name=LeagueClientUx",
      "--ux-helper-name=LeagueClientUxHelper",
      "--log-dir=LeagueClient Logs",
      "--crash-reporting=",
      "--crash-environment=EUW1",
      "--app-log-file-path=C:/Riot Games/League of Legends/Logs/LeagueClient Logs/ux.log",
      "--app-pid=" + std::to_string(getpid()),
      "--no-proxy-server",
      "--ignore-certificate-errors",
      kDecoyFlag,
  };
  // These pointers lead into `args`, which must stay unchanged until execv. The list is built
  // before the fork because allocating memory in the child is not async-signal-safe.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();

  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will come, so the child leaves
    // by itself.
    if (getppid() != parent) _exit(0);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  pid_ = child;
  return true;
}

void Decoy::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Reaps the child, which would otherwise remain as a zombie.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void run_decoy() {
  for (;;) pause();
}

}  // namespace brisvane::lcusim
