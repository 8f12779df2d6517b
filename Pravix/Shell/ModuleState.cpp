/*
 * Defines the process-wide shared values, each starting absent or false.
 */
#include "Pravix/Shell/ModuleState.h"

namespace pravix {

std::optional<std::string> launchToken;
bool refreshFlag = false;
std::optional<std::string> appleUserId;
std::optional<std::string> googleUserId;

}  // namespace pravix
