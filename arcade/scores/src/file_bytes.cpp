/*
 * Loads a bounded file whole, checking its status and size through error codes before opening it,
 * so file-system failures come back as false.
 */
#include "file_bytes.h"

#include <fstream>
#include <system_error>

namespace bwk::arcade::detail {

bool readSmallFile(const std::filesystem::path& file, std::size_t maxBytes, bool regularOnly, std::string& content)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status))
        return false;
    if (regularOnly && !std::filesystem::is_regular_file(status))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > maxBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    // Sized first so that read can fill it in place; if fewer bytes arrive, gcount cuts off the
    // zero bytes left over.
    content.assign(static_cast<std::size_t>(size), '\0');
    in.read(content.data(), static_cast<std::streamsize>(size));
    content.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

} // namespace bwk::arcade::detail
