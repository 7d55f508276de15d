// The staff roll.
#pragma once

void StaffRollJob(int variant);
