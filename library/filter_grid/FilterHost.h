#pragma once

// The object whose quick-filter boxes, grid, fuzzy switch and delay timer the shared filter
// routines work on: a filter grid, or a screen that builds the same members itself.

#include <QString>
#include <QStringList>

class QCheckBox;
class QTimer;

namespace kovra {

class UTextbox;

class KovraCell;

// Box geometry (twips) and colours shared by every host.
inline constexpr int FastFilterTopTwips = 307;
inline constexpr int FastFilterWidthTwips = 1275;
inline constexpr int FastFilterHeightTwips = 375;
// A box over a mnemonic companion column stands a little taller than its neighbours.
inline constexpr int FastFilterMnemonicHeightTwips = 400;
inline constexpr qint32 FastFilterColorEmpty = 0xFFFFFF; // RGB 255, 255, 255
inline constexpr qint32 FastFilterColorOneValue = 193 | (255 << 8) | (193 << 16); // RGB 193, 255, 193
inline constexpr qint32 FastFilterColorManyValues = 224 | (224 << 8) | (224 << 16); // RGB 224, 224, 224

class FilterHost {
public:
    virtual ~FilterHost() = default;

    // The box array: elements 0 .. fastFilterCount() - 1; 0 when the host has no boxes.
    virtual int fastFilterCount() const = 0;
    // Element Index, or nullptr outside the array.
    virtual UTextbox *FastFilter(int Index) const = 0;
    // Makes element Index (Index == fastFilterCount()) like element 0 and returns it; an existing
    // element is returned as it is.
    virtual UTextbox *addFastFilter(int Index) = 0;

    virtual KovraCell *MC() const = 0;
    // The fuzzy switch: ticked means on. nullptr: the host has none (off).
    virtual QCheckBox *ChkBlur() const { return nullptr; }
    virtual QTimer *TimDelay() const { return nullptr; }

    // The host's own colouring of its grid after a load; hasSetMCColour false when it has none.
    virtual bool hasSetMCColour() const { return false; }
    virtual void SetMCColour() { }

    // The fields of the query its columns were set up from, hidden ones included; told by the set-up.
    virtual void setUpFieldsRead(const QStringList & /*names*/) { }

    // Used as the title of the host's messages.
    virtual QString hostName() const = 0;

    bool hasFastFilter() const { return fastFilterCount() > 0; }
    bool fuzzySwitch() const;
};

// A box's quick-filter tag (kept as the box's property "Tag").
QString fastFilterTag(const UTextbox *box);
void setFastFilterTag(UTextbox *box, const QString &tag);

} // namespace kovra
