#pragma once

// Umbrella marker of the scene-graph library; modules include the specific headers.
