#pragma once
// Shared set-up for tests: a private session file and a fixed local clock.
