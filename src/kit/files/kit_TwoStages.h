#pragma once

#include <QtGlobal>
#include <functional>

namespace kit_FILE {

// Runs first(k) for every k from 0 to count - 1 on a thread of its own, and second(k) on the
// caller's, each only once first(k) is done: two stages that work on different files at once,
// in the same order.
void InTwoStages(qsizetype count, const std::function<void(qsizetype)> &first,
                 const std::function<void(qsizetype)> &second);

} // namespace kit_FILE
