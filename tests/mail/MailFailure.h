// The MailError a call throws, for tests that expect one.
#pragma once

#include "mail/MailError.h"

#include <gtest/gtest.h>

namespace zelk::test {

template<typename Call>
MailError errorOf(Call call)
{
    try {
        call();
    } catch (const MailError &error) {
        return error;
    }
    ADD_FAILURE() << "no MailError thrown";
    return MailError::noFolder();
}

template<typename Call>
MailError::Kind failureOf(Call call)
{
    return errorOf(call).kind();
}

} // namespace zelk::test
