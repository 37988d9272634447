-- What the last bill print showed: a digest of the bill's figures and lines
-- as the print totalled them. A settlement refuses a bill that has changed
-- since, so the guest pays what the printed bill says.
ALTER TABLE T_帐单库 ADD COLUMN 打印内容摘要 VARCHAR(64) DEFAULT '';
