// Encrypting a page's text: the app's payload encryption against raw OpenSSL doing the same work
// on the same bytes (AES-CBC, HMAC-SHA256 of the ciphertext, key | MAC | ciphertext in Base64).
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Pravix/Bridge/PayloadEncryption.h"
#include "Pravix/Shell/AppConfig.h"
#include "bench/BenchSupport.h"

namespace {

// Fixed 32-byte key, so every run encrypts the same bytes; each byte is (31 * i + 7) mod 256, e.g.
// i = 0 gives 7 and i = 9 gives 286, stored as 30.
std::vector<std::uint8_t> benchKey() {
    std::vector<std::uint8_t> key(32);
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(31 * i + 7);
    }
    return key;
}

// The app's service with the key in hand.
void appEncrypt(benchmark::State& state) {
    const auto key = benchKey();
    // range(0) is the plaintext length in bytes, 1024 or 1024 * 1024 as registered below.
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        auto payload = pravix::PayloadEncryption::encryptedPayloadBase64(key, text);
        // Keeping the result's data pointer alive stops the compiler from dropping the encryption
        // as unused.
        benchmark::DoNotOptimize(payload->data());
    }
    // Throughput is counted in plaintext bytes, so the app and bare figures compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// As the home screen does it for each message: find the key file, take its bytes (read again only
// when it changed), encrypt.
void appEncryptWithKeyLookup(benchmark::State& state) {
    pravix::bench::ScratchFolder folder;
    const auto key = benchKey();
    // The key file holds the raw key bytes, not PEM text, despite its name.
    pravix::bench::writeFile(folder.path() / "key.pem", std::string(key.begin(), key.end()));
    pravix::AppConfig config;
    config.keyFilePath = (folder.path() / "key.pem").string();
    // The lookup below resolves the key path through the global app config, so the config must be
    // set before the loop.
    pravix::setAppConfig(config);
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        // The key path lookup, the file read and the encryption are all repeated in each
        // iteration, as the home screen does for each message.
        auto path = pravix::PayloadEncryption::keyFilePath(pravix::PayloadEncryption::keyResourceName);
        auto bytes = pravix::PayloadEncryption::readKeyFile(*path);
        auto payload = pravix::PayloadEncryption::encryptedPayloadBase64(*bytes, text);
        benchmark::DoNotOptimize(payload->data());
    }
    // Restores the default config so later benchmarks in the same process do not see the scratch
    // key path.
    pravix::setAppConfig(pravix::AppConfig{});
}

// Raw OpenSSL at its best: algorithms, contexts, key schedule and buffers made once.
void bareEncrypt(benchmark::State& state) {
    const auto key = benchKey();
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    // PKCS#7 padding always adds 1 to 16 bytes, so 1024 bytes of text become 1040 and 15 bytes
    // become 16.
    const std::size_t ciphertextSize = 16 * (text.size() / 16 + 1);
    // The payload is laid out as key | 32-byte HMAC-SHA256 | ciphertext, e.g. 32 + 32 + 1040 =
    // 1104 bytes.
    std::vector<std::uint8_t> payload(key.size() + 32 + ciphertextSize);
    // Base64 needs 4 characters per 3 bytes, rounded up (1104 bytes give 1472 characters), plus 1
    // for the NUL that EVP_EncodeBlock writes.
    std::string base64(4 * ((payload.size() + 2) / 3) + 1, '\0');

    EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    // Setting the key here builds the AES key schedule once; the IV is left for each iteration.
    EVP_EncryptInit_ex2(cipher, aes, key.data(), nullptr, nullptr);
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* mac = EVP_MAC_CTX_new(hmac);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // The HMAC key and digest are bound once; later inits pass nulls to keep them.
    EVP_MAC_init(mac, key.data(), key.size(), params);

    std::uint8_t* macPart = payload.data() + key.size();
    std::uint8_t* ciphertext = macPart + 32;
    for (auto _ : state) {
        int written = 0;
        int finalWritten = 0;
        std::size_t macLength = 0;
        // Re-initialising with only an IV keeps the cipher and key schedule. The first 16 key
        // bytes serve as the IV, the same as the bare window program does.
        EVP_EncryptInit_ex2(cipher, nullptr, nullptr, key.data(), nullptr);
        EVP_EncryptUpdate(cipher, ciphertext, &written, reinterpret_cast<const std::uint8_t*>(text.data()),
                          static_cast<int>(text.size()));
        EVP_EncryptFinal_ex(cipher, ciphertext + written, &finalWritten);
        std::memcpy(payload.data(), key.data(), key.size());
        // Resets the HMAC state for a new message while keeping its key and SHA-256 digest.
        EVP_MAC_init(mac, nullptr, 0, nullptr);
        // The MAC covers the full padded ciphertext, which is exactly ciphertextSize bytes after
        // Final.
        EVP_MAC_update(mac, ciphertext, ciphertextSize);
        EVP_MAC_final(mac, macPart, &macLength, 32);
        // Encodes the whole payload in one call into the buffer sized above.
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), payload.data(), static_cast<int>(payload.size()));
        benchmark::DoNotOptimize(base64.data());
        // ClobberMemory forces the payload and Base64 writes to count as observable, not just the
        // pointer.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    // Frees the contexts before the algorithms they were made from.
    EVP_MAC_CTX_free(mac);
    EVP_MAC_free(hmac);
    EVP_CIPHER_CTX_free(cipher);
    EVP_CIPHER_free(aes);
}

// The 1 KiB and 1 MiB sizes match between app and bare so their medians can form one ratio row.
BENCHMARK(appEncrypt)->Name("encrypt/app")->Arg(1024)->Arg(1024 * 1024);
BENCHMARK(bareEncrypt)->Name("encrypt/bare")->Arg(1024)->Arg(1024 * 1024);
BENCHMARK(appEncryptWithKeyLookup)->Name("encrypt_key_lookup/app")->Arg(1024);

}  // namespace
