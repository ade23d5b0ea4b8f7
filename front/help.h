// The help screen, as plain text with LF line ends.
#ifndef VEMRA32_FRONT_HELP_H_
#define VEMRA32_FRONT_HELP_H_

#include <string>

namespace vemra32 {

std::string helpText();

}  // namespace vemra32

#endif  // VEMRA32_FRONT_HELP_H_
