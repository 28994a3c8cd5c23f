#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morvane {

// Runs a check of file rights as a user whom the rights bind. A user other than the superuser
// runs it in this process. The superuser, who may read and write everything, runs it in a
// forked child that first hands the given paths (each with everything under it) to the user
// "nobody" and then becomes that user for good. The check returns what went wrong, the empty
// text when nothing did; the child's text (or why the child could not run the check) comes
// back the same way.
std::string checkAsUnprivileged(const std::vector<std::string> &handOver,
                                const std::function<std::string()> &check);

} // namespace morvane
