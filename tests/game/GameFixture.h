#pragma once
// A test fixture holding the whole game on the virtual clock.

#include "GameWorld.h"

#include <gtest/gtest.h>

class GameFixture : public ::testing::Test, public GameWorld {};
