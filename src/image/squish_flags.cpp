/*
 * Translates a block format into the flag squish expects; any other format breaks the precondition
 * and stops at the assertion, or yields 0 where assertions are compiled out.
 */
#include "image/squish_flags.h"

#include <squish.h>

#include <cassert>

namespace morvane {

int SquishFormatFlag(PixelFormat format) {
  switch (format) {
    case PixelFormat::kDxt1:
      return squish::kDxt1;
    case PixelFormat::kDxt3:
      return squish::kDxt3;
    case PixelFormat::kDxt5:
      return squish::kDxt5;
    case PixelFormat::kAti1:
      return squish::kBc4;
    case PixelFormat::kAti2:
      return squish::kBc5;
    default:
      assert(false && "not a block format");
      return 0;
  }
}

}  // namespace morvane
