// The source the tests' precompiled header is built with; every test
// executable reuses that header, so this file holds nothing of its own.
