// The one-time code of a sign-in or verification mail, so the reader can offer it with one
// click: 4 to 8 digits standing alone (no date, time, amount, phone number or longer number),
// announced by a keyword in English, Portuguese or Spanish in the subject or nearby lines.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zelk::MailCode {

// Lower case, precomposed; present when the lower-cased text contains one anywhere.
inline constexpr std::array<QStringView, 14> words{
    u"code", u"código", u"codigo", u"verification", u"verificação", u"verificacion", u"verificación",
    u"otp", u"one-time", u"passcode", u"pin", u"autenticação", u"autenticacion", u"token"};

// The code's digits as written, from the subject or the first 30 non-empty lines of the text.
std::optional<QString> find(const QString &subject, const QString &text);

} // namespace zelk::MailCode
