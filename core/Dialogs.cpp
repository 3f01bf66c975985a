/*
 * Keeps one process-wide handler each for messages, file dialogs and questions, in function-local
 * statics that exist from their first use. Each call copies its handler and runs it inside a
 * TNestedLoopScope. With no handler, messages go to stderr, questions go to stderr and answer No,
 * and file dialogs return an empty path. Each Set function swaps in a new handler and hands back
 * the old one, so that a caller can put it back.
 */
#include "core/Dialogs.h"

#include "core/NestedLoops.h"

#include <cstdio>

namespace {

Dialogs::TMessageHandler& MessageHandler()
{
    static Dialogs::TMessageHandler handler;
    return handler;
}

Dialogs::TFileHandler& FileHandler()
{
    static Dialogs::TFileHandler handler;
    return handler;
}

Dialogs::TQuestionHandler& QuestionHandler()
{
    static Dialogs::TQuestionHandler handler;
    return handler;
}

} // namespace

namespace Dialogs {

void ShowMessage(const QString& caption, const QString& text, TMsgIcon icon)
{
    // Copy first: the handler may run nested message processing that installs another handler.
    const TMessageHandler handler = MessageHandler();
    if (handler) {
        const TNestedLoopScope box; // a modal box runs its own message loop
        handler(TMessageRequest{caption, text, icon});
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

QString AskFileName(const TFileRequest& request)
{
    // Copied for the same reason as in ShowMessage.
    const TFileHandler handler = FileHandler();
    if (!handler)
        return QString();
    const TNestedLoopScope dialog;
    return handler(request);
}

bool Ask(const TQuestionRequest& request)
{
    const TQuestionHandler handler = QuestionHandler();
    if (!handler) {
        std::fprintf(stderr, "%s: %s\n", request.Caption.toLocal8Bit().constData(), request.Text.toLocal8Bit().constData());
        return false;
    }
    const TNestedLoopScope box;
    return handler(request);
}

TMessageHandler SetMessageHandler(TMessageHandler handler)
{
    // Copied before the move, so that the previous handler survives to be returned.
    TMessageHandler old = MessageHandler();
    MessageHandler() = std::move(handler);
    return old;
}

TFileHandler SetFileHandler(TFileHandler handler)
{
    TFileHandler old = FileHandler();
    FileHandler() = std::move(handler);
    return old;
}

TQuestionHandler SetQuestionHandler(TQuestionHandler handler)
{
    TQuestionHandler old = QuestionHandler();
    QuestionHandler() = std::move(handler);
    return old;
}

} // namespace Dialogs
