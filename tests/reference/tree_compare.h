// The comparisons the record tree makes while placing a record: the reference
// model's own, kept apart from the program, which orders by other means.
#ifndef VEMRA32_TESTS_REFERENCE_TREE_COMPARE_H_
#define VEMRA32_TESTS_REFERENCE_TREE_COMPARE_H_

#include <cstdint>
#include <string_view>

#include "common/settings.h"

namespace vemra32 {

// The password-field comparison: both keys cut to `length` bytes, then byte
// order. The length always comes from the record being placed.
int comparePrefix(std::string_view newKey, std::string_view placedKey, std::int32_t length);

// The comparison the record tree makes while placing a new record: numeric
// when numericKeys is set (both keys converted afresh), else the password
// prefix comparison when passwordKeys is set, else byte order.
int compareKeys(const Settings& settings, std::string_view newKey, std::string_view placedKey,
                std::int32_t passwordKeyLength);

}  // namespace vemra32

#endif  // VEMRA32_TESTS_REFERENCE_TREE_COMPARE_H_
