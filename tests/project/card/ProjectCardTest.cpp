#include "outside/utility/Journal.h"
#include "project/card/ProjectCard.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ProjectCard, RegisterTypesIsAStartUpHook)
{
   Journal::clear();
   EXPECT_TRUE(ProjectCard::registerTypes());
   EXPECT_EQ(Journal::lines(), std::vector<std::string>{"ProjectCard::registerTypes"});
}
