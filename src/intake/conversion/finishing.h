#pragma once

#include <string>
#include <string_view>

namespace nolta::qm3100::dal {

/// Whether the text is long enough to be an eKasa block. Without one a document is not finished at all.
bool isEkasaBlock(std::string_view ekasaText);

/// Puts together what `Printout::text` describes.
std::string finishDocument(std::string document, std::string_view ekasaText, std::string_view footer);

/// The same, with a line that declares the document void after every second line. Here the eKasa block is said to
/// reach to the end of the text.
std::string finishVoidDocument(std::string document, std::string_view ekasaText, std::string_view footer);

struct TextAroundEkasaBlock {
    std::string_view head;
    std::string_view tail;
};

/// Takes a finished document apart again, into views of it. When its offsets name no block, all its text is the head.
TextAroundEkasaBlock splitAtEkasaBlock(std::string_view printout);

}  // namespace nolta::qm3100::dal
