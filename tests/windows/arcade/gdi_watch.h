// Bitmaps deleted while still selected into a device context. Windows
// refuses to delete those, so each one stays for the life of the process
// (Wine deletes it later, when its device context goes). The watch wraps the
// module's DeleteObject import (linked with --wrap=__imp_DeleteObject).
#pragma once

namespace test {

void startWatchingBitmapDeletes();
// Bitmaps deleted while selected since the start.
long stopWatchingBitmapDeletes();

} // namespace test
