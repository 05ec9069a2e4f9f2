-- Columns of our own for the users' security. Every statement here can run again on a
-- database that already has it: upgradeDatabase() and `arvo upgrade-db` run this file on
-- databases created by earlier versions.

-- Salted Argon2id hash of the password (libsodium's text form). usuarios.senha keeps the
-- legacy scrambled value only until its user first logs in; it is then emptied.
ALTER TABLE usuarios ADD COLUMN IF NOT EXISTS senha_hash VARCHAR(128);
