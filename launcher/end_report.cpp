#include "launcher/end_report.h"

#include <signal.h>

#include <cstring>

namespace ember::launcher {

namespace {

// The program ends with 128 + the signal when one of these asks it to, as a shell reports it.
bool AskedToEnd(const ChildEnd& end) {
  for (int s : {SIGINT, SIGTERM, SIGHUP})
    if (end.signal == s || (end.signal == 0 && end.status == 128 + s)) return true;
  return false;
}

}  // namespace

std::string EndReport(const ChildEnd& end, const std::string& runDir) {
  if (end.status == 0 || AskedToEnd(end)) return "";
  std::string text;
  if (end.signal != 0)
    text = "EMBERLAB stopped unexpectedly (" + std::string(strsignal(end.signal)) + ").";
  else
    text = "EMBERLAB could not go on (exit status " + std::to_string(end.status) + ").";
  if (!end.lastLines.empty()) text += "\n\nIt reported:\n" + end.lastLines;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  text += "\n\nIts working folder is " + runDir + ".";
  return text;
}

}  // namespace ember::launcher
