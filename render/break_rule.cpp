/*
 * Averages the two sizes, summing in 64 bits so large ints cannot overflow.
 */
#include "break_rule.h"

std::int32_t breakThreshold(int width, int height)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(width) + height) / 2);
}
