/*
 * Answers none for every press, so LayoutIndependentKeys redelivers nothing.
 */
#include "frame/LatinKey.h"

std::optional<Qt::Key> LatinKeyOf(const QKeyEvent&) {
    return std::nullopt;
}
