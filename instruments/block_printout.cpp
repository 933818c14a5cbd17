// Block printouts of ORBA-SCAN, TEMBO-SCAN Profi - Master and FX-2400: lines ended
// by CR LF at 38400 baud, blocks closed by a line of underscores, each block saved
// as a numbered file. Start-mark mode waits for "$s$" with RTS and DTR raised;
// the instrument-started mode (ORBA-SCAN) runs under XON/XOFF and begins at once.

#include "core/file_write.h"
#include "core/program_folder.h"
#include "instruments/block_split.h"
#include "instruments/menu_transfers.h"
#include "instruments/session.h"

#include <algorithm>

namespace kalvento {

namespace {

constexpr quint8 kStartMarkMode = 0;
constexpr quint8 kInstrumentStartedMode = 255;
constexpr int kStartMarkPasses = 1100; // the wait gives up after the 1101st pass

const QString kPromptStartMark = QStringLiteral("Am Gerät Taste MENU - Drucken+PC - Senden zum PC drücken!");
const QString kPromptInstrumentStarted = QStringLiteral("Am Gerät Taste MENU - Senden - FE/NFE Speicher senden - drücken!");

enum class StartMark { Came, TimedOut, Escaped };

const QByteArray kStartMark = QByteArrayLiteral("$s$");

// Reads every byte that waits, up to and including the one that completes the
// start mark: what follows the mark stays in the port as the first received data.
void readUpToStartMark(CommControl &comm, QByteArray &collected)
{
    for (;;) {
        const QByteArray chunk = comm.input();
        if (chunk.isEmpty())
            return;
        const qsizetype from = std::max<qsizetype>(0, collected.size() - (kStartMark.size() - 1));
        collected += chunk;
        if (collected.indexOf(kStartMark, from) >= 0)
            return;
    }
}

// Escape gives up as the time-out does: a transfer started by mistake need not
// hold the menus for eleven seconds.
StartMark waitForStartMark(Session &s)
{
    QByteArray collected;
    for (int passes = 0;;) {
        if (collected.contains(kStartMark))
            return StartMark::Came;
        readUpToStartMark(s.comm, collected);
        s.view.delay(10);
        if (++passes > kStartMarkPasses)
            return StartMark::TimedOut;
        s.view.serviceEvents();
        if (s.view.escapePressed())
            return StartMark::Escaped;
    }
}

TransferResult SaveBlockFiles(Session &s)
{
    const std::optional<QString> chosen =
        s.view.chooseBlockFilePath(QStringLiteral("Messdatenfile (*.mes)"), documentsFolder(s.programFolder));
    if (!chosen || chosen->isEmpty())
        return TransferResult::Completed;
    for (int i = 1; i <= s.shared.BlockCount; ++i) {
        const QString path = blockFilePath(*chosen, i);
        if (const auto failure = writeWholeFile(path, blockFileBytes(s.shared.Blocks.value(i - 1)))) {
            s.view.showError(QStringLiteral("Die Blockdatei \"%1\" konnte nicht geschrieben werden: %2\n%3\n"
                                            "Geschrieben wurden %4 von %5 Blockdateien.")
                                 .arg(path, failure->reason, existingFileNote(*failure))
                                 .arg(i - 1)
                                 .arg(s.shared.BlockCount));
            return TransferResult::FileFailed;
        }
        s.view.serviceEvents();
    }
    return TransferResult::Completed;
}

// split: set once the list was cut into blocks, also when a serial error ended
// the reception; the blocks are then this transfer's.
TransferResult ReadBlockPrintout(Session &s, bool &split)
{
    const bool startMarkMode = s.shared.DeviceModeFlag == kStartMarkMode;

    s.view.setClipboardButtonVisible(false);
    s.setCommPort();
    s.openPort();
    s.setLineEnd("\r\n", 2);
    resetBlocks(s.shared);
    s.view.lockMenus();
    s.comm.setSettings(QStringLiteral("38400,n,8,1"));
    if (startMarkMode) {
        s.comm.setRTSEnable(true);
        s.comm.setDTREnable(true);
    }
    s.showPrompt(startMarkMode ? kPromptStartMark : kPromptInstrumentStarted);
    s.view.setEscapeHintVisible(false);
    s.view.setListVisible(false);

    const StartMark mark = startMarkMode ? waitForStartMark(s) : StartMark::Came;
    if (mark == StartMark::Came) {
        s.comm.setInputMode(0);
        s.view.setProgressMaximum(300);
        s.drawWindowAndResetProgress();
        s.view.clearList();
        try {
            s.receive(startMarkMode ? FirstLine::AfterStartMark : FirstLine::Entry);
        } catch (const SerialError &) {
            // the blocks that arrived whole are offered after the error message
            splitIntoBlocks(s.view.listLines(), s.shared);
            split = true;
            throw;
        }
        splitIntoBlocks(s.view.listLines(), s.shared);
        split = true;
        s.view.setListVisible(true);
        s.view.setClipboardButtonVisible(true);
    }

    s.view.setProgressVisible(false);
    s.view.setPromptVisible(false);
    s.view.setEscapeHintVisible(false);
    s.comm.setOutBufferCount(0);
    s.shared.DataText.clear();
    s.view.unlockMenus();
    s.dropLinesAndClosePort();

    if (mark == StartMark::TimedOut)
        return TransferResult::StartMarkTimeout;
    if (!s.shared.Blocks.value(0).isEmpty())
        return SaveBlockFiles(s);
    return TransferResult::Completed;
}

// A serial error (cable pulled, adapter gone) ends the transfer as everywhere:
// message, port closed, menus free, the lines kept in the list. Every block that
// arrived whole, closed by its separator, is still offered as a file; the
// unfinished tail stays in the list only.
TransferResult runBlockPrintout(TransferContext &context, bool xonXoff)
{
    bool split = false;
    const TransferResult result = runSession(context, [&](Session &s) {
        if (xonXoff)
            s.setHandshaking(1);
        const TransferResult read = ReadBlockPrintout(s, split);
        if (xonXoff)
            s.setHandshaking(0);
        return read;
    });
    if (result != TransferResult::SerialFailed || !split)
        return result;
    context.shared.DataText.clear();
    if (!context.shared.Blocks.value(0).isEmpty()) {
        Session s(context);
        SaveBlockFiles(s);
    }
    return result;
}

} // namespace

TransferResult mnuMaster(TransferContext &context)
{
    context.shared.DeviceModeFlag = kStartMarkMode;
    return runBlockPrintout(context, false);
}

TransferResult mnuFX2400(TransferContext &context)
{
    return mnuMaster(context);
}

TransferResult mnuOS(TransferContext &context)
{
    context.shared.DeviceModeFlag = kInstrumentStartedMode;
    return runBlockPrintout(context, true);
}

} // namespace kalvento
