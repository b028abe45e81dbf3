// Drives the OpenRaster reader with arbitrary bytes as a file's content. It must refuse what
// it cannot read with its own errors, within the budget, and whatever it reads must be a
// picture of the declared size with at least one layer. A mutated archive seldom passes its
// CRCs, so this target is about the archive's own checks; fuzz_openraster_parts reaches
// stack.xml and the layers' pictures.

#include "FuzzBudget.h"
#include "OpenRasterCheck.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckOpenRasterRead(bytes);
    return 0;
}
