// Block printouts of ORBA-SCAN, TEMBO-SCAN Profi - Master and FX-2400: lines ended
// by CR LF at 38400 baud, blocks closed by a line of underscores, each block saved
// as a numbered file. Start-mark mode waits for "$s$" with RTS and DTR raised;
// the instrument-started mode (ORBA-SCAN) runs under XON/XOFF and begins at once.

#include "core/file_write.h"
#include "core/program_folder.h"
#include "instruments/block_split.h"
#include "instruments/menu_transfers.h"
#include "instruments/session.h"

namespace kalvento {

namespace {

constexpr quint8 kStartMarkMode = 0;
constexpr quint8 kInstrumentStartedMode = 255;
constexpr int kStartMarkReads = 1100; // the wait gives up after the 1101st read

const QString kPromptStartMark = QStringLiteral("Am Gerät Taste MENU - Drucken+PC - Senden zum PC drücken!");
const QString kPromptInstrumentStarted = QStringLiteral("Am Gerät Taste MENU - Senden - FE/NFE Speicher senden - drücken!");

enum class StartMark { Came, TimedOut, Escaped };

// Escape gives up as the time-out does: a transfer started by mistake need not
// hold the menus for eleven seconds.
StartMark waitForStartMark(Session &s)
{
    QByteArray collected;
    for (int reads = 0;;) {
        if (collected.contains("$s$"))
            return StartMark::Came;
        collected += s.comm.input();
        s.view.delay(10);
        if (++reads > kStartMarkReads)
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
        if (const auto reason = writeWholeFile(path, blockFileBytes(s.shared.Blocks.value(i - 1)))) {
            s.view.showError(QStringLiteral("Die Blockdatei \"%1\" konnte nicht geschrieben werden: %2\n"
                                            "Geschrieben wurden %3 von %4 Blockdateien.")
                                 .arg(path, *reason)
                                 .arg(i - 1)
                                 .arg(s.shared.BlockCount));
            return TransferResult::FileFailed;
        }
        s.view.serviceEvents();
    }
    return TransferResult::Completed;
}

TransferResult ReadBlockPrintout(Session &s)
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
        s.receive();
        splitIntoBlocks(s.view.listLines(), s.shared);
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

} // namespace

TransferResult mnuMaster(TransferContext &context)
{
    context.shared.DeviceModeFlag = kStartMarkMode;
    return runSession(context, ReadBlockPrintout);
}

TransferResult mnuFX2400(TransferContext &context)
{
    return mnuMaster(context);
}

TransferResult mnuOS(TransferContext &context)
{
    context.shared.DeviceModeFlag = kInstrumentStartedMode;
    return runSession(context, [](Session &s) {
        s.setHandshaking(1);
        const TransferResult result = ReadBlockPrintout(s);
        s.setHandshaking(0);
        return result;
    });
}

} // namespace kalvento
