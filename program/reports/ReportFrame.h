#pragma once

// What the two report windows share: the title over a filter grid that asks for its columns with
// a title query and keeps its column widths under the operator's key, the first show maximised
// with the focus in the 商品名称 box, the widths stored once when the window goes, and the layout
// that keeps the title centred and leaves a minimised window alone.

#include <QColor>
#include <QWidget>

class QLabel;

namespace kovra {

class FilterMC;

inline const QString ReportFontFamily = QStringLiteral("宋体");

// A colour value &H00BBGGRR as Qt takes it.
QColor colourOfBgr(qint32 value);

// A label in the reports' 14.25 pt "宋体".
QLabel *reportLabel(QWidget *parent, const QString &caption, const QString &objectName, bool bold);

class ReportFrame : public QWidget {
    Q_OBJECT
public:
    ~ReportFrame() override;

    QLabel *LabTit = nullptr;
    FilterMC *FilterMC1 = nullptr;

protected:
    struct Layout {
        int gridTop; // twips
        int gridHeightLess; // twips taken from the client height
    };
    ReportFrame(
        const QString &caption, const QString &objectName, const QString &widthKey, Layout layout, QWidget *parent);

    // Makes the filter grid (after the controls that stand before it) over this title query.
    void makeFilter(const QString &titleSql);
    void layOut();
    // What a screen places below its grid, in twips of the client area.
    virtual void layOutBelowGrid(int /*W*/, int /*H*/) { }
    void saveWidths();

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_widthKey;
    Layout m_layout;
    bool m_widthsSaved = false;
    bool m_focused = false;
};

} // namespace kovra
