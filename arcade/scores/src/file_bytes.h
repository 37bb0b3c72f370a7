// Reading a small file whole, for the loaders of this library.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace bwk::arcade::detail {

// The bytes of a file that exists and holds at most maxBytes (links
// followed); false when it does not exist, is larger, cannot be opened or a
// file-system query fails. A read error ends the content early.
bool readSmallFile(const std::filesystem::path& file, std::size_t maxBytes, bool regularOnly, std::string& content);

} // namespace bwk::arcade::detail
