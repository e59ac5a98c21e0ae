#pragma once
// Loading a stock format and a layout record into a designer window
// (_LOADFORM). The loader reaches the window only through LoadFormHost, so
// the ticket and the card designer share it.
#include "layout/descriptor.h"
#include "layout/stockformat.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace pv::layout {

class LoadFormHost
{
public:
    virtual ~LoadFormHost() = default;
    virtual void setStockValues(const StockFormatValues &values) = 0; // APRINTS
    virtual void setViewOnly(bool on) = 0;                            // LVIEWONLY
    virtual void setStubSide(const QString &side) = 0;                // CSTUB
    virtual void setChanged(bool on) = 0;                             // LCHANGE
    // Empties the layout table: 42 free slots without controls.
    virtual void resetSlots() = 0;
    virtual void setSlot(int slot, const ObjectDescriptor &descriptor, const QString &text) = 0;
    virtual void eraseCanvas() = 0;
    virtual void destroyControls() = 0;
    // Creates the controls of every slot in the load order of the passes.
    virtual void buildControls() = 0;
    virtual void EDITFORM() = 0;
    virtual void EDITLAYOUT() = 0;
    // The saved state of the record as loaded (see recordVersion).
    virtual void setLoadedVersion(const QByteArray &) {}
    // The texts of the record a damaged memo file left empty, said in a
    // sentence (missingTexts); empty when every text was read.
    virtual void setMissingTexts(const QString &) {}
};

// The stock-format record of a code: its 32 values and its canvas size.
struct StockFormatRecord
{
    StockFormatValues values;
    int canvasWidth = 0;  // SWID
    int canvasHeight = 0; // SHIG
};
// First record whose trimmed FOID equals the trimmed code (exact); none for
// a code the file lacks or a file that will not open.
std::optional<StockFormatRecord> findStockFormat(const QString &formatCode);

// _LOADFORM: the format code as loaded, or "" when the stock-format file
// lacks it (then nothing is touched). The layout record is locked while it
// is read; a refused lock asks Retry/Cancel, and Cancel loads it view-only.
QString _LOADFORM(LoadFormHost &window, const QString &formatCode, const QString &layoutName);

// Whether an object of that kind keeps the text its memo holds (a picture its
// file name); the others' memos are read and dropped.
bool keepsText(ObjectKind kind);
// The sentence that says how many texts a damaged memo file left missing and
// of which objects: "The texts of 3 objects are missing: 2 text fields and the
// file name of a picture." Empty for none.
QString missingTexts(const std::vector<ObjectKind> &lost);

// Why the layout file will not open (the table engine's explanation), or
// empty when it opens.
QString layoutFileProblem();
// The engine's explanation, with what a damaged or missing memo file of the
// layouts takes away and how to mend it when that is the trouble.
QString withMemoFileAdvice(const QString &why);

// Whether the layout file holds a layout of that format and name (both
// compared trimmed), as _LOADFORM looks it up.
bool loadFormFinds(const QString &formatCode, const QString &layoutName);

} // namespace pv::layout
