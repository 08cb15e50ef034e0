/*
 * The five directions a route step can have, arrival included.
 */
#pragma once

namespace wyvo {

enum class NavigationDirections { left, right, up, down, arrive };

}  // namespace wyvo
