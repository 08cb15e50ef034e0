#include "platform/graphics/ShapeLayer.hpp"

// ShapeLayer is a plain holder of drawing attributes; its accessors live in the header.
