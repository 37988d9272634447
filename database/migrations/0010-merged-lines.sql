-- A line a merge carried over from another bill names that bill. Such a line
-- was already counted, discounted and taxed on its own bill (its figures are
-- in the bill's carried line), so the bill it joined only adds its amount.
ALTER TABLE T_消费明细库 ADD COLUMN 并台原帐单号 VARCHAR(15);
ALTER TABLE T_历史消费明细库 ADD COLUMN 并台原帐单号 VARCHAR(15);
