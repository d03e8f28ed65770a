#include "QtPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>

#include <algorithm>

namespace kovra {

namespace {

QMessageBox::StandardButtons standardButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

MsgAnswer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return MsgAnswer::Cancel;
    }
}

constexpr QMessageBox::StandardButton AllButtons[] = {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Abort,
    QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::Yes, QMessageBox::No};

} // namespace

QString messageButtonText(MsgAnswer button, int languageId)
{
    const bool traditional = languageId == LangTraditionalChinese;
    switch (button) {
    case MsgAnswer::Ok:
        return traditional ? QStringLiteral("確定") : QStringLiteral("确定");
    case MsgAnswer::Cancel:
        return QStringLiteral("取消");
    case MsgAnswer::Abort:
        return QStringLiteral("中止");
    case MsgAnswer::Retry:
        return traditional ? QStringLiteral("重試") : QStringLiteral("重试");
    case MsgAnswer::Ignore:
        return QStringLiteral("忽略");
    case MsgAnswer::Yes:
        return QStringLiteral("是");
    case MsgAnswer::No:
        return QStringLiteral("否");
    }
    return QString();
}

QtPlatform::QtPlatform()
{
    installQtTranslations(systemLanguageId());
#if defined(__GLIBC__)
    // Without TZ, glibc reads /etc/localtime again for every local date and time made (a stat
    // each): loading a million dated rows spent a third of its time there. Naming the same zone
    // file lets it keep the zone it has read.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

QtPlatform::~QtPlatform()
{
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

bool QtPlatform::installQtTranslations(int languageId)
{
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    QString name;
    if (languageId == LangSimplifiedChinese)
        name = QStringLiteral("qtbase_zh_CN");
    else if (languageId == LangTraditionalChinese)
        name = QStringLiteral("qtbase_zh_TW");
    else
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    m_qtTranslator = std::move(translator);
    return true;
}

void QtPlatform::overrideLanguage(int languageId)
{
    Platform::overrideLanguage(languageId);
    installQtTranslations(languageId);
}

MsgAnswer QtPlatform::messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    QString caption = title.isEmpty() ? programTitle : title;
    QMessageBox box(boxIcon(icon), caption, text, standardButtons(buttons), QApplication::activeWindow());
    // The operator reads Chinese also where Qt's translations are missing or speak another language.
    const int language = systemLanguageId();
    for (QMessageBox::StandardButton standard : AllButtons) {
        if (QAbstractButton *button = box.button(standard))
            button->setText(messageButtonText(answerOf(standard), language));
    }
    // A message shown in the middle of a long operation waits for the operator, not for the work.
    const bool overBusy = busy();
    if (overBusy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const MsgAnswer answer = answerOf(box.exec());
    if (overBusy)
        QGuiApplication::restoreOverrideCursor();
    return answer;
}

namespace {

// Shown after 300 ms, so that a short export does not flash a window.
constexpr int ProgressDelayMs = 300;
// Steps of the dialog's bar: updating it for every row would cost more than the rows.
constexpr int ProgressSteps = 200;

class DialogProgress : public Progress {
public:
    // A total of 0 or less: the end is not known, and the bar only shows that the work goes on.
    DialogProgress(const QString &label, long long total)
        : m_total(std::max(1LL, total))
        , m_open(total <= 0)
        , m_dialog(label, QStringLiteral("取消"), 0, m_open ? 0 : ProgressSteps, QApplication::activeWindow())
    {
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(ProgressDelayMs);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
        m_clock.start();
    }
    bool advance(long long done) override
    {
        if (m_open) {
            // The dialog shows itself on a change of its value only, which an open bar never has.
            if (!m_dialog.isVisible() && m_clock.elapsed() >= ProgressDelayMs)
                m_dialog.show();
            QCoreApplication::processEvents();
            return !m_dialog.wasCanceled();
        }
        const int step = int(std::min<long long>(ProgressSteps, done * ProgressSteps / m_total));
        if (step != m_dialog.value())
            m_dialog.setValue(step); // a modal dialog handles its events here, the cancel button too
        else
            QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

private:
    long long m_total;
    bool m_open;
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
};

} // namespace

std::unique_ptr<Progress> QtPlatform::startProgress(const QString &label, long long total)
{
    return std::make_unique<DialogProgress>(label, total);
}

void QtPlatform::beginBusy()
{
    if (!busy() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Platform::beginBusy();
}

void QtPlatform::endBusy()
{
    Platform::endBusy();
    if (!busy() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

void QtPlatform::setClipboardText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

QString QtPlatform::clipboardText()
{
    return QApplication::clipboard()->text();
}

QDateTime QtPlatform::now()
{
    return QDateTime::currentDateTime();
}

int languageIdForLocale(const QLocale & /*locale*/)
{
    // The program's own texts exist in simplified Chinese only: a traditional library text beside
    // them would give a screen in two scripts. Every locale (an English desktop, C, zh_TW) shows
    // the whole simplified screen; Setting.ini's [Main] Language=1028 still chooses the library's
    // traditional set for an owner who wants it.
    return LangSimplifiedChinese;
}

int QtPlatform::systemLanguageId()
{
    return m_languageOverride.value_or(languageIdForLocale(QLocale::system()));
}

QStringList QtPlatform::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtPlatform::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

std::optional<QString> QtPlatform::saveFileName(const SaveFileRequest &request, int *chosenFilter)
{
    QStringList filters;
    for (const auto &[description, pattern] : request.filters)
        filters << description + QStringLiteral(" (") + pattern + QStringLiteral(")");
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectFile(request.initialName);
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    // A name typed without an extension gets the chosen filter's own ("*.XML" gives XML).
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &chosen) {
        const qsizetype index = filters.indexOf(chosen);
        if (index < 0)
            return;
        const QString &pattern = request.filters[std::size_t(index)].second;
        if (pattern.startsWith(QStringLiteral("*.")) && pattern != QStringLiteral("*.*"))
            dialog.setDefaultSuffix(pattern.mid(2));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    if (chosenFilter)
        *chosenFilter = int(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPlatform::openFileName(const OpenFileRequest &request)
{
    QStringList filters;
    for (const auto &[description, pattern] : request.filters)
        filters << description + QStringLiteral(" (") + pattern + QStringLiteral(")");
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPlatform::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), title.isEmpty() ? programTitle : title, prompt,
        QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

void QtPlatform::beep()
{
    QApplication::beep();
}

bool QtPlatform::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString QtPlatform::programFolder()
{
    QString dir = QApplication::applicationDirPath();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

} // namespace kovra
