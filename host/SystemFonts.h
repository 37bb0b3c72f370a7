#pragma once

#include "text/LineLayout.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

//==============================================================================
/**
    The faces of the fonts installed on the system, read through GDI: the
    bytes of the file that Windows selects for a family and style (the whole
    collection when the face is one of a 'ttcf' collection, with the selected
    face found by its table directory).

    A family is taken only when the face's name table names it, so a family
    that Windows merely substitutes with another counts as missing. Each
    family and style is looked up once; a missing one is remembered as
    missing. Faces live as long as this object.
*/
class SystemFonts final : public text::FontProvider
{
public:
    SystemFonts();
    ~SystemFonts() override;

    /** Null when the family is not installed. */
    const text::FontFace* findFace (const std::string& utf8Family, bool bold, bool italic) override;

    /** How many font files (or collections) have been read from the system. */
    int getNumFacesLoaded() const   { return facesLoaded.load(); }

private:
    std::mutex lock;
    std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<text::FontFace>> faces;   // null: missing
    std::atomic<int> facesLoaded { 0 };
};
