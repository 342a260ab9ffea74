/*
 * Builds plain notices and passes what was typed into a prompt to its action.
 */
#include "design/ModalRequest.h"

#include "support/Text.h"

namespace zelk {

ModalRequest ModalRequest::notice(const QString &title, const std::optional<QString> &message, Mascot::Pose pose)
{
    ModalRequest request;
    request.title = title;
    request.message = message;
    request.pose = pose;
    request.kind = Notice{};
    return request;
}

bool ModalRequest::answer(const Prompt &prompt, const QString &entered)
{
    const QString text = Text::trimWhiteSpace(entered);
    // Spaces alone trim to nothing, and an empty std::function would throw if called.
    if (text.isEmpty() || !prompt.action)
        return false;
    prompt.action(text);
    return true;
}

} // namespace zelk
