// The count of nameless acknowledges since the line was last quiet.
#include "link/AcknowledgeCount.h"

#include <gtest/gtest.h>

namespace {

struct Step
{
    int Index = 0;
    int Refusals = 0;
};

TEST(AcknowledgeCountRule, ASurplusAnswerSendsTheWorkBackToTheSecondRequest)
{
    // Requests and answers in their order: 'r' a request, 'a' an answer, '|' a quiet line.
    const struct
    {
        const char* name;
        const char* events;
        std::optional<int> resume;
    } cases[] = {
        {"each request its answer", "rarara", std::nullopt},
        {"one request answered twice", "raa", std::nullopt},
        {"a copy taken for the second request", "raraaa", 1},
        {"a copy found at the end", "rararaa", 1},
        {"no answer yet to the last request", "rar", std::nullopt},
        {"a lost answer behind a copy counts even", "rara", std::nullopt},
        {"a copy before the last quiet moment is forgotten", "raa|rara", std::nullopt},
        {"counted from the last quiet moment", "rara|raraa", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AcknowledgeCount<Step> count;
        int index = 0;
        std::optional<Step> resume;
        for (const char* e = c.events; *e; ++e) {
            if (*e == 'r')
                count.Sent({index++, 3});
            else if (*e == 'a')
                count.Answered();
            else
                resume = count.Quiet();
        }
        resume = count.Quiet();
        ASSERT_EQ(resume.has_value(), c.resume.has_value());
        if (resume) {
            EXPECT_EQ(resume->Index, *c.resume);
            EXPECT_EQ(resume->Refusals, 3);
        }
        // Counted afresh after a quiet line.
        EXPECT_EQ(count.Requests(), 0);
        EXPECT_EQ(count.Answers(), 0);
    }
}

} // namespace
