// The one way out for text before the kernel runs. It leads nowhere: there is no console this early.
#pragma once

void output_text(const char* text);
