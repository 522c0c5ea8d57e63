// The metafile display's destructor, apart from its drawing (which needs
// Qt): the class's virtual table and type information go where this first
// virtual function is defined, so code that only makes and fills a metafile
// display links with the part of the kit that has no Qt, as programs that
// load the window system on demand must.
#include "metafile_display.h"

namespace kit {

MetafileDisplay::~MetafileDisplay() = default;

}  // namespace kit
